tips <<
施工日志：按单位工程逐日记录，内容包括天气、施工内容、质量安全情况和其他事项。
>>
sheet 第1页
title 施工日志
include form-head
row | 天气 | _{DropDownList=天气} | 气温（℃） | _ | 风力 | _ |
row:160 | 生产情况记录 | 5:<^_ |
row:120 | 技术质量安全工作记录 | 5:<^_ |
row | 记录人 | 2:_{DropDownList=常用人名} | 项目负责人 | 2:@项目经理 |
