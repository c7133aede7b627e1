tips <<
路基压实度检验记录：每1000㎡每压实层抽检3点，压实度应满足设计和规范要求。
>>
sheet 第1页
title 路基压实度检验记录
include form-head
row | 检验段落 | 3:_ | 设计压实度（%） | _ |
row | 层次 | 桩号 | 干密度（g/cm³） | 最大干密度 | 压实度（%） | 结论 |
row*8 | _ | _ | _ | _ | _{min=[93]} | _{list=合格,不合格;UnQualifiedWords=不合格} |
include record-foot
