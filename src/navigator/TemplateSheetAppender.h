#pragma once

class TformDocument;

// Appends the first sheet of a worksheet's library template to its window, as the
// window's own "追加表页" does.
class TemplateSheetAppender
{
public:
    // True when a sheet was appended; "无法定位到节点。" when the worksheet's record or its
    // template is missing.
    static bool Append(TformDocument& window);
};
