tips <<
住宅工程质量分户验收：每户逐间检查，内容包括楼地面、墙面顶棚、门窗、护栏、净高开间、防水、给排水和电气等。
>>
sheet 第1页
title 住宅工程质量分户验收记录
include form-head
row | 房号 | _ | 户型 | _ | 验收日期 | _{name=日期2} |
row | 序号 | 2:检查项目 | 2:检查情况 | 结论 |
row | 1 | 2:<楼地面、墙面和顶棚 | 2:<_ | _{list=合格,不合格;UnQualifiedWords=不合格} |
row | 2 | 2:<门窗 | 2:<_ | _{list=合格,不合格;UnQualifiedWords=不合格} |
row | 3 | 2:<栏杆、护栏 | 2:<_ | _{list=合格,不合格;UnQualifiedWords=不合格} |
row | 4 | 2:<防水工程 | 2:<_ | _{list=合格,不合格;UnQualifiedWords=不合格} |
row | 5 | 2:<室内主要空间尺寸 | 2:<_ | _{list=合格,不合格;UnQualifiedWords=不合格} |
row | 6 | 2:<给水排水工程 | 2:<_ | _{list=合格,不合格;UnQualifiedWords=不合格} |
row | 7 | 2:<电气工程 | 2:<_ | _{list=合格,不合格;UnQualifiedWords=不合格} |
row:60 | 验收结论 | 5:<^_{name=评语} |
row | 分户验收结果 | _0{check;Checked=false;radio=D14;SelfSet=F14:合格} | <合格 | _0{check;Checked=false;radio=B14;SelfSet=F14:不合格} | <不合格 | _{list=合格,不合格;UnQualifiedWords=不合格} |
include record-foot
