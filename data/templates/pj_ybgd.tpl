tips <<
<p><b>一般规定检查</b>：各项均“合格”时得5分；有一项“不合格”时得0分。</p>
>>
sheet 第1页
cols 40 125*3 105 100 60
height 28
title 工程质量评价一般规定检查表
row | 2:工程名称 | 2:@工程名称 | 施工单位 | 2:@施工单位 |
row | 2:评价单位 | 2:_ | 评价日期 | 2:_{name=日期1} |
row | 序号 | 4:检查内容 | 检查结果 | 备注 |
row | 1 | 4:<施工组织设计、施工方案经审批 | _{list=合格,不合格;UnQualifiedWords=不合格} | _ |
row | 2 | 4:<质量管理体系和质量责任制健全 | _{list=合格,不合格;UnQualifiedWords=不合格} | _ |
row | 3 | 4:<施工现场质量管理检查记录完整 | _{list=合格,不合格;UnQualifiedWords=不合格} | _ |
row | 4 | 4:<检验批、分项、分部工程验收程序正确 | _{list=合格,不合格;UnQualifiedWords=不合格} | _ |
row | 5 | 4:<隐蔽工程验收记录齐全 | _{list=合格,不合格;UnQualifiedWords=不合格} | _ |
row | 6 | 4:<见证取样和送检符合规定 | _{list=合格,不合格;UnQualifiedWords=不合格} | _ |
row | 7 | 4:<计量器具经检定并在有效期内 | _{list=合格,不合格;UnQualifiedWords=不合格} | _ |
row | 8 | 4:<技术交底记录齐全 | _{list=合格,不合格;UnQualifiedWords=不合格} | _ |
row | 9 | 4:<工程资料与施工进度同步 | _{list=合格,不合格;UnQualifiedWords=不合格} | _ |
row:54 | 2:评价结论 | 5:<^_{name=评语} |
row | 2:评价人员 | 2:_{DropDownList=常用人名} | 评价负责人 | 2:_{DropDownList=常用人名} |
