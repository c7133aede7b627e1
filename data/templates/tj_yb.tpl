tips <<
隐蔽工程验收记录：隐蔽工程在隐蔽前应由施工单位通知监理单位进行验收，并形成验收文件。
>>
sheet 第1页
title 隐蔽工程验收记录
include form-head
row | 隐检项目 | 3:_{DropDownList=隐检项目} | 隐检部位 | _ |
row | 隐检依据 | 5:<_{DropDownList=施工依据} |
row:150 | 隐检内容 | 5:<^_ |
row:70 | 检查意见 | 5:<^_{name=评语} |
row | 复查结论 | 5:<_ |
row | 施工单位 | @施工单位 | 专业工长 | _{DropDownList=常用人名} | 质检员 | _{DropDownList=常用人名} |
row | 监理单位 | @监理单位 | 专业监理工程师 | _{DropDownList=常用人名} | 验收日期 | _{name=日期2} |
