sheet 目录
cols 20 60 120 420
height 26
title 目    录
row:30 | ~_ | !序号 | !编号 | !名称 |
row | ~_ | _ | <_ | <_ |
line | _ | _ | _ | _ |
