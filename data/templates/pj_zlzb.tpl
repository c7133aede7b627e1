tips <<
<p><b>质量指标检查</b>：各项均符合要求时得15分，每有一项“不符合要求”扣2分。</p>
>>
sheet 第1页
cols 40 115*4 100 80
height 28
title 质量指标检查评价表
row | 2:工程名称 | 2:@工程名称 | 施工单位 | 2:@施工单位 |
row | 序号 | 4:检查项目 | 检查结果 | 备注 |
row | 1 | 4:<地基基础沉降观测结果符合要求 | _{list=符合要求,不符合要求;UnQualifiedWords=不符合要求} | _ |
row | 2 | 4:<结构实体混凝土强度检测合格 | _{list=符合要求,不符合要求;UnQualifiedWords=不符合要求} | _ |
row | 3 | 4:<结构实体钢筋保护层厚度检测合格 | _{list=符合要求,不符合要求;UnQualifiedWords=不符合要求} | _ |
row | 4 | 4:<室内环境污染物浓度检测合格 | _{list=符合要求,不符合要求;UnQualifiedWords=不符合要求} | _ |
row | 5 | 4:<屋面、外墙无渗漏 | _{list=符合要求,不符合要求;UnQualifiedWords=不符合要求} | _ |
row | 6 | 4:<卫生间、厨房地面无渗漏 | _{list=符合要求,不符合要求;UnQualifiedWords=不符合要求} | _ |
row | 7 | 4:<给排水管道通水、通球试验合格 | _{list=符合要求,不符合要求;UnQualifiedWords=不符合要求} | _ |
row | 8 | 4:<电气绝缘电阻、接地电阻测试合格 | _{list=符合要求,不符合要求;UnQualifiedWords=不符合要求} | _ |
row | 9 | 4:<节能性能检测合格 | _{list=符合要求,不符合要求;UnQualifiedWords=不符合要求} | _ |
row:50 | 2:评价结论 | 5:<^_{name=评语} |
row | 2:检查人 | 2:_{DropDownList=常用人名} | 日期 | 2:_{name=日期1} |
