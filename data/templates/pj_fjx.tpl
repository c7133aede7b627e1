tips <<
<p><b>质量否决项检查</b>：每有一项“不符合要求”，质量指标得分扣10分。</p>
>>
sheet 第1页
cols 40 115*4 100 80
height 26
title 质量否决项检查表
row | 2:工程名称 | 2:@工程名称 | 施工单位 | 2:@施工单位 |
row | 序号 | 4:检查项目 | 检查结果 | 备注 |
row | 1 | 4:<地基基础出现影响结构安全的沉降 | _{list=符合要求,不符合要求;UnQualifiedWords=不符合要求} | _ |
row | 2 | 4:<主体结构出现影响安全的裂缝 | _{list=符合要求,不符合要求;UnQualifiedWords=不符合要求} | _ |
row | 3 | 4:<混凝土强度不满足设计要求 | _{list=符合要求,不符合要求;UnQualifiedWords=不符合要求} | _ |
row | 4 | 4:<钢筋品种、规格、数量不满足设计要求 | _{list=符合要求,不符合要求;UnQualifiedWords=不符合要求} | _ |
row | 5 | 4:<结构构件出现严重缺陷 | _{list=符合要求,不符合要求;UnQualifiedWords=不符合要求} | _ |
row | 6 | 4:<防水工程出现渗漏 | _{list=符合要求,不符合要求;UnQualifiedWords=不符合要求} | _ |
row | 7 | 4:<外墙保温出现空鼓、脱落 | _{list=符合要求,不符合要求;UnQualifiedWords=不符合要求} | _ |
row | 8 | 4:<外窗气密性不满足要求 | _{list=符合要求,不符合要求;UnQualifiedWords=不符合要求} | _ |
row | 9 | 4:<室内环境污染物超标 | _{list=符合要求,不符合要求;UnQualifiedWords=不符合要求} | _ |
row | 10 | 4:<消防设施未通过验收 | _{list=符合要求,不符合要求;UnQualifiedWords=不符合要求} | _ |
row | 11 | 4:<电气安装存在安全隐患 | _{list=符合要求,不符合要求;UnQualifiedWords=不符合要求} | _ |
row | 12 | 4:<燃气工程未通过验收 | _{list=符合要求,不符合要求;UnQualifiedWords=不符合要求} | _ |
row | 13 | 4:<电梯未通过监督检验 | _{list=符合要求,不符合要求;UnQualifiedWords=不符合要求} | _ |
row | 14 | 4:<使用国家明令淘汰的材料 | _{list=符合要求,不符合要求;UnQualifiedWords=不符合要求} | _ |
row:50 | 2:检查结论 | 5:<^_{name=评语} |
row | 2:检查人 | 2:_{DropDownList=常用人名} | 日期 | 2:_{name=日期1} |
