#pragma once

#include <QString>

// The captions of the standard buttons of the Chinese interface, as the tests press them.
namespace ButtonText {

inline const QString yes = QStringLiteral("是(&Y)");
inline const QString no = QStringLiteral("否(&N)");
inline const QString ok = QStringLiteral("确定(&O)");
inline const QString cancel = QStringLiteral("取消(&C)");

} // namespace ButtonText
