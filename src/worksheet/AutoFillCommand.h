#pragma once

class CellJudge;
class DocumentHost;

// "自动填写样板数据": asks for the range and precision, then fills the selected
// cells that take measured values with sample values within their requirement,
// each judged silently, as one undo step. A cancelled dialog changes nothing.
class AutoFillCommand
{
public:
    AutoFillCommand(DocumentHost& host, CellJudge& judge) : host(host), judge(judge) {}

    void Execute();

private:
    DocumentHost& host;
    CellJudge& judge;
};
