/*
 * Shows the RTMP address of the producer's own stream and asks the streaming server to start or
 * stop recording it. Both buttons, and Back while a recording is on, end in SendRecording, which
 * builds the request, waits for the answer and writes it under the buttons. Two flags carry the
 * state between clicks: bRecording tells Back whether a stop must go out first, and startedHere_
 * picks the wording when a start finds nothing to do. FormShow resets both, so each showing begins
 * as if nothing had been started from here.
 */
#include "client/video/RemoteStreamFrmU.h"

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/core/MediaHost.h"
#include "client/core/RecordingControl.h"
#include "client/screens/Navigator.h"
#include "client/screens/kit/ScreenToolBar.h"
#include "client/screens/kit/Style.h"
#include "client/screens/kit/Widgets.h"
#include "platform/ui/WaitWithoutFreezing.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TRemoteStreamForm* RemoteStreamForm = nullptr;

namespace {

constexpr int kRecordingButtonHeight = 88;
// Serves as both the form's title and the tool bar caption; the caption goes through fromLatin1,
// so characters outside Latin-1 would come out garbled.
constexpr const char* kRemoteStreamTitle = "My Stream";
constexpr const char* kAlreadyRunning = "Recording is already running.";

}  // namespace

TRemoteStreamForm::TRemoteStreamForm() : TClosingForm(kRemoteStreamTitle) {
    SetFullWindow(false);
    SetDesignedSize(640, 480);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const ScreenToolBar bar = MakeScreenToolBar(this, QString::fromLatin1(kRemoteStreamTitle));
    ToolBar1 = bar.bar;
    BackBtn = bar.back;
    column->addWidget(ToolBar1);

    URLPanel = new QWidget(this);
    URLPanel->setObjectName("URLPanel");
    auto* urlRows = new QVBoxLayout(URLPanel);
    Label1 = new QLabel("RTMP URL:", URLPanel);
    Label1->setObjectName("Label1");
    RTMPEdit = MakeEdit(URLPanel, "RTMPEdit", style::kEditHeight);
    RTMPEdit->setText("RTMP://");
    RTMPEdit->setReadOnly(true);  // still selectable, so the address can be copied
    RTMPEdit->setAlignment(Qt::AlignCenter);
    urlRows->addWidget(Label1);
    urlRows->addWidget(RTMPEdit);
    column->addWidget(URLPanel);

    StreamNamePanel = new QWidget(this);
    StreamNamePanel->setObjectName("StreamNamePanel");
    auto* nameRow = new QHBoxLayout(StreamNamePanel);
    NameButton = MakeButton(StreamNamePanel, "NameButton", "Set Name", style::kEditHeight);
    NameEdit = MakeEdit(StreamNamePanel, "NameEdit", style::kEditHeight);
    nameRow->addWidget(NameButton);
    nameRow->addWidget(NameEdit, 1);
    column->addWidget(StreamNamePanel);
    StreamNamePanel->hide();  // a name cannot be set: the stream's name is the producer's

    StartRecordingButton =
        MakeButton(this, "StartRecordingButton", "Start Recording", kRecordingButtonHeight);
    StartRecordingButton->setFixedHeight(kRecordingButtonHeight);
    StopRecordingButton =
        MakeButton(this, "StopRecordingButton", "Stop Recording", kRecordingButtonHeight);
    StopRecordingButton->setFixedHeight(kRecordingButtonHeight);
    column->addWidget(StartRecordingButton);
    column->addWidget(StopRecordingButton);
    RecordingAnswerLabel = new QLabel(this);
    RecordingAnswerLabel->setObjectName("RecordingAnswerLabel");
    // Plain text keeps Qt from guessing at rich text, so an answer holding markup characters
    // appears as written.
    RecordingAnswerLabel->setTextFormat(Qt::PlainText);
    RecordingAnswerLabel->setAlignment(Qt::AlignCenter);
    RecordingAnswerLabel->setWordWrap(true);
    column->addWidget(RecordingAnswerLabel);
    // The stretch takes the spare height, which keeps the rows above packed at the top.
    column->addStretch(1);

    OnClick(BackBtn, [this] { BackBtnClick(); });
    OnClick(StartRecordingButton, [this] { StartRecordingButtonClick(); });
    OnClick(StopRecordingButton, [this] { StopRecordingButtonClick(); });
}

void TRemoteStreamForm::Arrive(const ScreenArrival& arrival) {
    // An arrival without an event of its own leaves the numbers from the previous one in place.
    if (!arrival.ownEvent) return;
    MyEventID = arrival.ownEvent->MyEventID;
    MyEventProdID = arrival.ownEvent->MyEventProdID;
}

void TRemoteStreamForm::FormShow() {
    bRecording = false;
    startedHere_ = false;
    RecordingAnswerLabel->clear();
    // Rebuilt on each showing, so a changed host, port or producer is picked up. Port 1935 and
    // producer 42, for example, give an address ending in ":1935/Phone/PID_42".
    RTMPEdit->setText(QString::fromStdString("rtmp://" + CheckedMediaHost(AppObj->Media_Host) +
                                             ":" + std::to_string(AppObj->Media_Port) +
                                             "/Phone/PID_" + std::to_string(AppObj->MyProducerID)));
}

void TRemoteStreamForm::StartRecordingButtonClick() {
    StartRecording();
}

void TRemoteStreamForm::StopRecordingButtonClick() {
    StopRecording();
}

void TRemoteStreamForm::BackBtnClick() {
    // A refused or failed stop raises here: the screen stays, the recording may still run.
    if (bRecording) StopRecording();
    Hide();
    ShowScreen(screen_names::kLiveFrm);  // Join came from there
}

void TRemoteStreamForm::StartRecording() {
    SendRecording(RecordingAction::Start);
    // Reached only when SendRecording returns, so a request that raises leaves the flag as it was.
    // An answer of NothingToDo sets it too, and Back will then send a stop.
    bRecording = true;
}

void TRemoteStreamForm::StopRecording() {
    SendRecording(RecordingAction::Stop);
    bRecording = false;
}

void TRemoteStreamForm::SendRecording(RecordingAction action) {
    const RecordingRequest request = RecordingControlRequest(*AppObj, DoruMod->Settings(), action);
    const long seconds = RequestSeconds;
    // Emptied before the wait, so that the answer to an earlier click is not taken for this one,
    // even if the request raises.
    RecordingAnswerLabel->clear();
    // The window repaints while the server answers and says so, but takes no input; this returns
    // only after the answer.
    const char* waitingFor = action == RecordingAction::Start
                                 ? "Asking the streaming server to start recording"
                                 : "Asking the streaming server to stop recording";
    // The lambda holds copies of the request and the seconds, so it reads nothing from the form
    // while the window repaints.
    const RecordingAnswer answer = platform::ui::WaitWithoutFreezing(
        waitingFor, [request, seconds] { return SendRecordingRequest(request, seconds); });
    const bool start = action == RecordingAction::Start;
    // True only for a repeated start: the first click is answered Done and sets startedHere_, the
    // second is answered NothingToDo and shows kAlreadyRunning. With startedHere_ still false, the
    // same NothingToDo gets the text from RecordingAnswerText instead.
    const bool running = start && answer == RecordingAnswer::NothingToDo && startedHere_;
    if (start && answer == RecordingAnswer::Done) startedHere_ = true;
    // Whatever answer a stop returns clears the flag, so a later NothingToDo to a start is no
    // longer put down to this screen.
    if (!start) startedHere_ = false;
    RecordingAnswerLabel->setText(
        running ? QString(kAlreadyRunning)
                : QString::fromStdString(RecordingAnswerText(action, answer)));
}
