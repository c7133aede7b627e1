tips <<
技术交底记录：分项工程施工前由专业工长向作业班组交底，交底内容应有针对性和可操作性。
>>
sheet 第1页
title 技术交底记录
include form-head
row | 分项工程名称 | 3:_ | 交底日期 | _{name=日期2} |
row:300 | 交底内容 | 5:<^_ |
row | 交底人 | _{DropDownList=常用人名} | 审核人 | _{DropDownList=常用人名} | 接受交底人 | _ |
