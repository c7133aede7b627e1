tips <<
单位工程观感质量检查记录：质量评价为“差”的项目应进行返修。
>>
sheet 第1页
title 单位工程观感质量检查记录
cols 40 150 330 110
height 26
row | 2:工程名称 | @工程名称 | @施工单位 |
row | 序号 | 项目 | 抽查质量状况 | 质量评价 |
row | 1 | <主体结构外观 | <_ | _{list=好,一般,差;UnQualifiedWords=差} |
row | 2 | <室外墙面 | <_ | _{list=好,一般,差;UnQualifiedWords=差} |
row | 3 | <变形缝、雨水管 | <_ | _{list=好,一般,差;UnQualifiedWords=差} |
row | 4 | <屋面 | <_ | _{list=好,一般,差;UnQualifiedWords=差} |
row | 5 | <室内墙面 | <_ | _{list=好,一般,差;UnQualifiedWords=差} |
row | 6 | <室内顶棚 | <_ | _{list=好,一般,差;UnQualifiedWords=差} |
row | 7 | <室内地面 | <_ | _{list=好,一般,差;UnQualifiedWords=差} |
row | 8 | <楼梯、踏步、护栏 | <_ | _{list=好,一般,差;UnQualifiedWords=差} |
row | 9 | <门窗 | <_ | _{list=好,一般,差;UnQualifiedWords=差} |
row | 10 | <雨罩、台阶、坡道、散水 | <_ | _{list=好,一般,差;UnQualifiedWords=差} |
row | 3:观感质量综合评价 | _{list=好,一般,差;UnQualifiedWords=差} |
row:60 | 2:结论 | 2:<^_{name=评语} |
