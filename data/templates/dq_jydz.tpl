tips <<
电气绝缘电阻测试记录：低压线路的线间和线对地绝缘电阻不应小于0.5MΩ。
>>
sheet 第1页
title 电气绝缘电阻测试记录
include form-head
row | 仪表型号 | _ | 电压等级（V） | _ | 天气 | _{DropDownList=天气} |
row | 回路编号 | 相间L1-L2（MΩ） | 相间L2-L3（MΩ） | 相对地L1-PE（MΩ） | 零对地N-PE（MΩ） | 结论 |
row*10 | _ | _{min=[0.5]} | _{min=[0.5]} | _{min=[0.5]} | _{min=[0.5]} | _{list=合格,不合格;UnQualifiedWords=不合格} |
include record-foot
