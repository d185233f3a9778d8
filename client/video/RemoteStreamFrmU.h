#pragma once
// The user's own stream: the address to publish to, and the streaming server's recording of it
// started and stopped from here, with the server's answer shown. Reached by the live screen's
// Join; Back leads back to the live screen.

#include "client/core/ScreenArrival.h"
#include "client/screens/kit/ClosingForm.h"

#include <cstdint>

enum class RecordingAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

class TRemoteStreamForm : public TClosingForm, public TakesArrival {
public:
    TRemoteStreamForm();

    QWidget* ToolBar1 = nullptr;
    QToolButton* BackBtn = nullptr;
    QWidget* URLPanel = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* RTMPEdit = nullptr;
    QWidget* StreamNamePanel = nullptr;  // not offered: setting a name does nothing
    QPushButton* NameButton = nullptr;
    QLineEdit* NameEdit = nullptr;
    QPushButton* StartRecordingButton = nullptr;
    QPushButton* StopRecordingButton = nullptr;
    QLabel* RecordingAnswerLabel = nullptr;  // the server's answer to the last press

    // The own event, set by Join; nothing here reads them.
    int32_t MyEventID = 0;
    int32_t MyEventProdID = 0;
    // A start was sent with no stop after it.
    bool bRecording = false;
    // Connection and response time-outs of each recording request.
    long RequestSeconds = 60;

    // Join's hand-off: the own event.
    void Arrive(const ScreenArrival& arrival) override;

    void FormShow() override;
    void StartRecordingButtonClick();
    void StopRecordingButtonClick();
    void BackBtnClick();

    // Each sends one request and returns once it was answered; a failure raises (bRecording kept).
    void StartRecording();
    void StopRecording();

private:
    void SendRecording(RecordingAction action);

    // This screen started the recording that runs (a start answered "done", no stop since): the
    // server's "nothing to do" to another start then means it runs already.
    bool startedHere_ = false;
};

extern TRemoteStreamForm* RemoteStreamForm;
