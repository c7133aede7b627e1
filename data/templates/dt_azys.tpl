tips <<
电梯安装工程质量验收：整机安装验收应检查安全保护、限速器安全钳联动、缓冲器、层门与轿门试验等。
>>
sheet 第1页
title 电梯安装工程质量验收记录
include form-head
row | 序号 | 2:验收项目 | 2:检查记录 | 结论 |
row | 1 | 2:<安全保护验收 | 2:<_ | _{list=合格,不合格;UnQualifiedWords=不合格} |
row | 2 | 2:<限速器安全钳联动试验 | 2:<_ | _{list=合格,不合格;UnQualifiedWords=不合格} |
row | 3 | 2:<层门与轿门试验 | 2:<_ | _{list=合格,不合格;UnQualifiedWords=不合格} |
row | 4 | 2:<曳引能力试验 | 2:<_ | _{list=合格,不合格;UnQualifiedWords=不合格} |
row | 5 | 2:<运行试验 | 2:<_ | _{list=合格,不合格;UnQualifiedWords=不合格} |
row | 6 | 2:<平层准确度（mm） | 2:_{max=[15];min=[-15]} | _{list=合格,不合格;UnQualifiedWords=不合格} |
row:60 | 验收结论 | 5:<^_{name=评语} |
include record-foot
