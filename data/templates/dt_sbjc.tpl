tips <<
电梯设备进场验收：随机文件应包括土建布置图、产品出厂合格证、门锁装置等型式检验证书。
>>
sheet 第1页
title 电梯设备进场验收记录
include form-head
row | 电梯型号 | 2:_ | 制造单位 | 2:_ |
row | 序号 | 2:检查项目 | 2:检查情况 | 结论 |
row | 1 | 2:<土建布置图 | 2:<_ | _{list=符合,不符合;UnQualifiedWords=不符合} |
row | 2 | 2:<产品出厂合格证 | 2:<_ | _{list=符合,不符合;UnQualifiedWords=不符合} |
row | 3 | 2:<安全部件型式检验证书 | 2:<_ | _{list=符合,不符合;UnQualifiedWords=不符合} |
row | 4 | 2:<装箱单及安装说明书 | 2:<_ | _{list=符合,不符合;UnQualifiedWords=不符合} |
row | 5 | 2:<设备零部件与装箱单相符 | 2:<_ | _{list=符合,不符合;UnQualifiedWords=不符合} |
row | 6 | 2:<设备外观无损伤 | 2:<_ | _{list=符合,不符合;UnQualifiedWords=不符合} |
include record-foot
