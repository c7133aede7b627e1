tips <<
<p><b>观感质量检查</b>：每个检查点选择“○”（好）、“△”（一般）或“×”（差）。</p>
<p>观感得分 = 20 − ⌈90 − 好点数 × 100 ÷ 检查点数⌉ × 0.5 − “×”点数 × 15，在0～20分之间。</p>
>>
sheet 第1页
cols 30 150 40*2 34*10 80
height 24
title 观感质量检查评价表
row | 2:工程名称 | 5:@工程名称 | 4:施工单位 | 4:@施工单位 |
row:34 | 序号 | 项目 | 2:检查部位 | 10:抽查质量状况（○好 △一般 ×差） | 质量评价 |
row | 15:<!一、建筑与结构 |
row | 1 | <室外墙面 | 2:_ | 10*_{list=○,△,×} | _{list=好,一般,差;UnQualifiedWords=差} |
row | 2 | <变形缝、雨水管 | 2:_ | 10*_{list=○,△,×} | _{list=好,一般,差;UnQualifiedWords=差} |
row | 3 | <屋面 | 2:_ | 10*_{list=○,△,×} | _{list=好,一般,差;UnQualifiedWords=差} |
row | 4 | <室内墙面 | 2:_ | 10*_{list=○,△,×} | _{list=好,一般,差;UnQualifiedWords=差} |
row | 5 | <室内顶棚 | 2:_ | 10*_{list=○,△,×} | _{list=好,一般,差;UnQualifiedWords=差} |
row | 6 | <室内地面 | 2:_ | 10*_{list=○,△,×} | _{list=好,一般,差;UnQualifiedWords=差} |
row | 7 | <楼梯、踏步、护栏 | 2:_ | 10*_{list=○,△,×} | _{list=好,一般,差;UnQualifiedWords=差} |
row | 8 | <门窗 | 2:_ | 10*_{list=○,△,×} | _{list=好,一般,差;UnQualifiedWords=差} |
row | 9 | <雨罩、台阶、坡道、散水 | 2:_ | 10*_{list=○,△,×} | _{list=好,一般,差;UnQualifiedWords=差} |
row | 10 | <幕墙 | 2:_ | 10*_{list=○,△,×} | _{list=好,一般,差;UnQualifiedWords=差} |
row | 11 | <外墙饰面 | 2:_ | 10*_{list=○,△,×} | _{list=好,一般,差;UnQualifiedWords=差} |
row | 15:<!二、给水排水与供暖、建筑电气 |
row | 1 | <管道接口、坡度、支架 | 2:_ | 10*_{list=○,△,×} | _{list=好,一般,差;UnQualifiedWords=差} |
row | 2 | <卫生器具、支架、阀门 | 2:_ | 10*_{list=○,△,×} | _{list=好,一般,差;UnQualifiedWords=差} |
row | 3 | <检查口、扫除口、地漏 | 2:_ | 10*_{list=○,△,×} | _{list=好,一般,差;UnQualifiedWords=差} |
row | 4 | <散热器、支架 | 2:_ | 10*_{list=○,△,×} | _{list=好,一般,差;UnQualifiedWords=差} |
row | 5 | <配电箱、盘、板、接线盒 | 2:_ | 10*_{list=○,△,×} | _{list=好,一般,差;UnQualifiedWords=差} |
row | 6 | <设备器具、开关、插座 | 2:_ | 10*_{list=○,△,×} | _{list=好,一般,差;UnQualifiedWords=差} |
row | 7 | <防雷、接地、防火 | 2:_ | 10*_{list=○,△,×} | _{list=好,一般,差;UnQualifiedWords=差} |
row | 8 | <管道保温 | 2:_ | 10*_{list=○,△,×} | _{list=好,一般,差;UnQualifiedWords=差} |
row | 9 | <室外管网 | 2:_ | 10*_{list=○,△,×} | _{list=好,一般,差;UnQualifiedWords=差} |
row | 15:<!三、通风与空调、电梯、智能建筑 |
row | 1 | <风管、支架、风口、阀门 | 2:_ | 10*_{list=○,△,×} | _{list=好,一般,差;UnQualifiedWords=差} |
row | 2 | <电梯运行、平层、开关门 | 2:_ | 10*_{list=○,△,×} | _{list=好,一般,差;UnQualifiedWords=差} |
row | 3 | <机房设备安装及布局 | 2:_ | 10*_{list=○,△,×} | _{list=好,一般,差;UnQualifiedWords=差} |
row:48 | 4:观感质量综合评价 | 11:<^_{name=评语} |
row | 4:检查人 | 5:_{DropDownList=常用人名} | 4:日期 | 2:_{name=日期1} |
