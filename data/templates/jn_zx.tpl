tips <<
外墙节能构造钻芯检验：每个单位工程的外墙至少抽查3处，保温层厚度不小于设计厚度的95%。
>>
sheet 第1页
title 外墙节能构造钻芯检验记录
include form-head
row | 保温材料 | 3:_ | 设计厚度（mm） | _ |
row | 芯样编号 | 取样部位 | 芯样外观 | 保温层厚度（mm） | 2:构造做法是否符合设计 |
row*6 | _ | <_ | _ | _ | 2:_{list=符合,不符合;UnQualifiedWords=不符合} |
include record-foot
