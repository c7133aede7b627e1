tips <<
安全技术交底记录：施工作业前由项目技术负责人向作业人员进行安全技术交底，双方签字确认。
>>
sheet 第1页
title 安全技术交底记录
include form-head
row | 作业内容 | 3:_ | 交底日期 | _{name=日期2} |
row:300 | 交底内容 | 5:<^_ |
row | 交底人 | _{DropDownList=常用人名} | 安全员 | _{DropDownList=常用人名} | 被交底人 | _ |
