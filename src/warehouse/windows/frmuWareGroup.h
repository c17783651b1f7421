#pragma once

#include "uGuideChildWindow.h"

class KvSession;

// The ware groups guide ("Справочник групп товаров"), a child window of the main window:
// code and name of each group, sorted by name at first. A new group takes its key from
// WAREGROUP_ID_SEQ and its code from NextNumber over the table. A group used by a ware is
// not deleted.
class TfrmWareGroup : public TGuideChildWindow
{
    Q_OBJECT
public:
    explicit TfrmWareGroup(KvSession &session, QWidget *parent = nullptr);
};
