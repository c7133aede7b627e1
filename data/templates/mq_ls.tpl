tips <<
幕墙淋水试验记录：淋水时间不少于5min，检查幕墙内侧有无渗漏。
>>
sheet 第1页
title 幕墙淋水试验记录
include form-head
row | 试验部位 | 3:_ | 试验日期 | _{name=日期2} |
row | 淋水方法 | 5:<_ |
row | 序号 | 部位 | 淋水时间（min） | 2:检查情况 | 结果 |
row*8 | _ | <_ | _{min=[5]} | 2:<_ | _{list=无渗漏,渗漏;UnQualifiedWords=渗漏} |
include record-foot
