tips <<
智能化系统试运行记录：系统试运行应连续进行120h，记录运行情况和故障处理。
>>
sheet 第1页
title 智能化系统试运行记录
include form-head
row | 系统名称 | 3:_ | 试运行起止 | _ |
row | 日期 | 2:运行情况 | 2:故障及处理 | 值班人 |
row*8 | _ | 2:<_ | 2:<_ | _ |
row:60 | 试运行结论 | 5:<^_{name=评语} |
include record-foot
