tips <<
净高、开间尺寸检查：每个房间测量不少于5点，净高偏差不超过±15mm。
>>
sheet 第1页
title 分户验收净高、开间尺寸检查记录
include form-head
row | 房号 | _ | 设计层高（mm） | _ | 设计净高（mm） | _ |
row | 房间 | 净高偏差1 | 净高偏差2 | 净高偏差3 | 开间偏差 | 进深偏差 |
row*8 | _ | _{max=[15];min=[-15]} | _{max=[15];min=[-15]} | _{max=[15];min=[-15]} | _{max=[15];min=[-15]} | _{max=[15];min=[-15]} |
include record-foot
