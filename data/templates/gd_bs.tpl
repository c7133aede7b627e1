tips <<
管道闭水试验记录：试验段上游设计水头不超过管顶内壁时，试验水头以试验段上游管顶内壁加2m计；渗水量观测时间不少于30min。
>>
sheet 第1页
title 管道闭水试验记录
include form-head
row | 试验段 | 3:_ | 管径、管材 | _ |
row | 试验水头（m） | _ | 观测时间（min） | _{min=[30]} | 允许渗水量 | _ |
row | 序号 | 观测起止 | 恒压时间 | 实测渗水量 | 2:结论 |
row*6 | _ | _ | _ | _ | 2:_{list=合格,不合格;UnQualifiedWords=不合格} |
include record-foot
