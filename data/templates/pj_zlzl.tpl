tips <<
<p><b>质量控制资料检查</b>：逐项核查资料，核查结果选择“符合要求”“不符合要求”或“缺项”。</p>
<p>资料得分 = 20 − 2 × （“不符合要求”与“缺项”的项数），最低0分。</p>
>>
sheet 第1页
cols 40 300 70 100 150
height 22
title 质量控制资料检查评价表
row | 序号 | 资料名称 | 份数 | 核查结果 | 核查意见 |
row | 5:<!一、建筑与结构 |
row | 1 | <图纸会审记录、设计变更通知单、工程洽商记录 | _ | _{list=符合要求,不符合要求,缺项;UnQualifiedWords=不符合要求,缺项} | <_ |
row | 2 | <工程定位测量、放线记录 | _ | _{list=符合要求,不符合要求,缺项;UnQualifiedWords=不符合要求,缺项} | <_ |
row | 3 | <原材料出厂合格证书及进场检验、试验报告 | _ | _{list=符合要求,不符合要求,缺项;UnQualifiedWords=不符合要求,缺项} | <_ |
row | 4 | <施工试验报告及见证检测报告 | _ | _{list=符合要求,不符合要求,缺项;UnQualifiedWords=不符合要求,缺项} | <_ |
row | 5 | <隐蔽工程验收记录 | _ | _{list=符合要求,不符合要求,缺项;UnQualifiedWords=不符合要求,缺项} | <_ |
row | 6 | <施工记录 | _ | _{list=符合要求,不符合要求,缺项;UnQualifiedWords=不符合要求,缺项} | <_ |
row | 7 | <地基、基础、主体结构检验及抽样检测资料 | _ | _{list=符合要求,不符合要求,缺项;UnQualifiedWords=不符合要求,缺项} | <_ |
row | 8 | <分项、分部工程质量验收记录 | _ | _{list=符合要求,不符合要求,缺项;UnQualifiedWords=不符合要求,缺项} | <_ |
row | 9 | <工程质量事故调查处理资料 | _ | _{list=符合要求,不符合要求,缺项;UnQualifiedWords=不符合要求,缺项} | <_ |
row | 10 | <新技术论证、备案及施工记录 | _ | _{list=符合要求,不符合要求,缺项;UnQualifiedWords=不符合要求,缺项} | <_ |
row | 11 | <混凝土试块强度统计、评定记录 | _ | _{list=符合要求,不符合要求,缺项;UnQualifiedWords=不符合要求,缺项} | <_ |
row | 12 | <砂浆试块强度统计、评定记录 | _ | _{list=符合要求,不符合要求,缺项;UnQualifiedWords=不符合要求,缺项} | <_ |
row | 13 | <钢筋连接接头试验报告 | _ | _{list=符合要求,不符合要求,缺项;UnQualifiedWords=不符合要求,缺项} | <_ |
row | 14 | <防水材料复试报告 | _ | _{list=符合要求,不符合要求,缺项;UnQualifiedWords=不符合要求,缺项} | <_ |
row | 15 | <地下室防水效果检查记录 | _ | _{list=符合要求,不符合要求,缺项;UnQualifiedWords=不符合要求,缺项} | <_ |
row | 16 | <屋面淋水或蓄水试验记录 | _ | _{list=符合要求,不符合要求,缺项;UnQualifiedWords=不符合要求,缺项} | <_ |
row | 5:<!二、给水排水与供暖 |
row | 1 | <材料、配件出厂合格证书及进场检验报告 | _ | _{list=符合要求,不符合要求,缺项;UnQualifiedWords=不符合要求,缺项} | <_ |
row | 2 | <管道、设备强度试验、严密性试验记录 | _ | _{list=符合要求,不符合要求,缺项;UnQualifiedWords=不符合要求,缺项} | <_ |
row | 3 | <系统清洗、灌水、通水、通球试验记录 | _ | _{list=符合要求,不符合要求,缺项;UnQualifiedWords=不符合要求,缺项} | <_ |
row | 4 | <隐蔽工程验收记录 | _ | _{list=符合要求,不符合要求,缺项;UnQualifiedWords=不符合要求,缺项} | <_ |
row | 5:<!三、建筑电气 |
row | 1 | <设备、材料出厂合格证书及进场检验报告 | _ | _{list=符合要求,不符合要求,缺项;UnQualifiedWords=不符合要求,缺项} | <_ |
row | 2 | <接地、绝缘电阻测试记录 | _ | _{list=符合要求,不符合要求,缺项;UnQualifiedWords=不符合要求,缺项} | <_ |
row | 3 | <设备调试记录 | _ | _{list=符合要求,不符合要求,缺项;UnQualifiedWords=不符合要求,缺项} | <_ |
row | 4 | <隐蔽工程验收记录 | _ | _{list=符合要求,不符合要求,缺项;UnQualifiedWords=不符合要求,缺项} | <_ |
row | 5:<!四、通风与空调、建筑节能、电梯及智能建筑 |
row | 1 | <风管系统漏风量测试记录 | _ | _{list=符合要求,不符合要求,缺项;UnQualifiedWords=不符合要求,缺项} | <_ |
row | 2 | <制冷、空调、水管道强度试验记录 | _ | _{list=符合要求,不符合要求,缺项;UnQualifiedWords=不符合要求,缺项} | <_ |
row | 3 | <空调系统试运转、调试记录 | _ | _{list=符合要求,不符合要求,缺项;UnQualifiedWords=不符合要求,缺项} | <_ |
row | 4 | <节能材料进场复验报告 | _ | _{list=符合要求,不符合要求,缺项;UnQualifiedWords=不符合要求,缺项} | <_ |
row | 5 | <外墙节能构造钻芯检验报告 | _ | _{list=符合要求,不符合要求,缺项;UnQualifiedWords=不符合要求,缺项} | <_ |
row | 6 | <建筑设备系统节能性能检测报告 | _ | _{list=符合要求,不符合要求,缺项;UnQualifiedWords=不符合要求,缺项} | <_ |
row | 7 | <电梯设备出厂合格证书及开箱检验记录 | _ | _{list=符合要求,不符合要求,缺项;UnQualifiedWords=不符合要求,缺项} | <_ |
row | 8 | <电梯安装隐蔽工程验收记录 | _ | _{list=符合要求,不符合要求,缺项;UnQualifiedWords=不符合要求,缺项} | <_ |
row | 9 | <电梯负荷试验、安全装置检查记录 | _ | _{list=符合要求,不符合要求,缺项;UnQualifiedWords=不符合要求,缺项} | <_ |
row | 10 | <智能系统检测报告 | _ | _{list=符合要求,不符合要求,缺项;UnQualifiedWords=不符合要求,缺项} | <_ |
row | 11 | <智能系统试运行记录 | _ | _{list=符合要求,不符合要求,缺项;UnQualifiedWords=不符合要求,缺项} | <_ |
row | 12 | <系统集成调试记录 | _ | _{list=符合要求,不符合要求,缺项;UnQualifiedWords=不符合要求,缺项} | <_ |
row | 工程名称 | @工程名称 | 施工单位 | 2:@施工单位 |
row | 核查人 | _{DropDownList=常用人名} | 日期 | 2:_{name=日期1} |
