tips <<
静力压桩施工记录：逐根记录压桩时间、入土深度、终压力值和接桩情况。
>>
sheet 第1页
title 静力压桩施工记录
include form-head
row | 桩型 | _ | 设计桩长（m） | _ | 设计压力值（kN） | _ |
row | 桩号 | 压桩日期 | 入土深度（m） | 终压力值（kN） | 接桩情况 | 备注 |
row*10 | _ | _ | _ | _ | _ | _ |
include record-foot
