#pragma once
// Event details of the current event: its first day and descriptive texts, each shown only
// when it has one.

#include "client/screens/kit/ToolBarScreen.h"

class QLabel;
class QScrollArea;

class TEventDetailFrm1 : public THubScreen {
public:
    TEventDetailFrm1();

    QLabel* EName = nullptr;  // the tool bar's title
    QScrollArea* DetailScroll = nullptr;
    QLabel* BDate = nullptr;
    QLabel* Arena = nullptr;
    QLabel* AddressLabel = nullptr;
    QLabel* CityState = nullptr;
    QLabel* Contact = nullptr;
    QLabel* WebSite = nullptr;
    QLabel* Approved = nullptr;
    QLabel* Dress = nullptr;
    QLabel* Eligibility = nullptr;
    QLabel* MemberDues = nullptr;
    QLabel* Rules = nullptr;

protected:
    void FormShow() override;
};

extern TEventDetailFrm1* EventDetailFrm1;
