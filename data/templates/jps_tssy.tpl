tips <<
给水管道通水试验记录：给水系统交付使用前必须进行通水试验并做好记录。
>>
sheet 第1页
title 给水管道通水试验记录
include form-head
row | 试验系统 | 3:_ | 试验日期 | _{name=日期2} |
row | 序号 | 试验部位 | 供水方式 | 通水情况 | 2:试验结果 |
row*8 | _ | <_ | _ | _ | 2:_{list=合格,不合格;UnQualifiedWords=不合格} |
include record-foot
