tips <<
桩位测量放线记录：桩位放样后应由监理单位复核，偏差应符合规范要求。
>>
sheet 第1页
title 桩位测量放线记录
include form-head
row | 测量依据 | 3:<_ | 使用仪器 | _ |
row | 桩号 | 设计坐标X | 设计坐标Y | 实测偏差X（mm） | 实测偏差Y（mm） | 备注 |
row*10 | _ | _ | _ | _{max=[20];min=[-20]} | _{max=[20];min=[-20]} | _ |
include record-foot
