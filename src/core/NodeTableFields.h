#pragma once

#include "platform/table/FieldDef.h"

#include <QList>

// The fields every node table starts with: the template library's, a project's and a
// project template's. Each kind of table may append its own after them.
QList<FieldDef> NodeTableFields();
