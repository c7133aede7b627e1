tips <<
接地电阻测试记录：防雷接地电阻一般不大于10Ω，联合接地不大于1Ω，以设计要求为准。
>>
sheet 第1页
title 接地电阻测试记录
include form-head
row | 仪表型号 | _ | 接地类型 | _{list=防雷接地,保护接地,重复接地,联合接地} | 设计要求（Ω） | _ |
row | 测试点 | 2:部位 | 实测值（Ω） | 天气 | 结论 |
row*8 | _ | 2:<_ | _{max=[10]} | _ | _{list=合格,不合格;UnQualifiedWords=不合格} |
include record-foot
