tips <<
钻孔灌注桩成孔检查：孔深不小于设计值，沉淀厚度摩擦桩不大于300mm。
>>
sheet 第1页
title 钻孔灌注桩成孔检查记录
include form-head
row | 墩台号 | _ | 设计孔径（mm） | _ | 设计孔深（m） | _ |
row | 桩号 | 孔位偏差（mm） | 孔径偏差（mm） | 倾斜度（%） | 沉淀厚度（mm） | 结论 |
row*6 | _ | _{max=[50]} | _{min=[0]} | _{max=[1]} | _{max=[300]} | _{list=合格,不合格;UnQualifiedWords=不合格} |
include record-foot
