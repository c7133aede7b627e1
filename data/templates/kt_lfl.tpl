tips <<
风管系统漏风量测试记录：低压系统风管可采用漏光法检测，中、高压系统应进行漏风量测试。
>>
sheet 第1页
title 风管系统漏风量测试记录
include form-head
row | 系统名称 | 3:_ | 工作压力（Pa） | _ |
row | 序号 | 测试段 | 风管面积（㎡） | 试验压力（Pa） | 允许漏风量 | 实测漏风量 |
row*8 | _ | <_ | _ | _ | _ | _ |
include record-foot
