tips <<
排水管道灌水试验记录：隐蔽或埋地的排水管道在隐蔽前必须做灌水试验，满水15min水面下降后再灌满观察5min，液面不降为合格。
>>
sheet 第1页
title 排水管道灌水试验记录
include form-head
row | 试验部位 | 3:_ | 材质、规格 | _ |
row | 序号 | 管段 | 灌水高度（m） | 满水时间（min） | 液面下降（mm） | 结果 |
row*8 | _ | <_ | _ | _{min=[15]} | _{max=[0]} | _{list=合格,不合格;UnQualifiedWords=不合格} |
include record-foot
