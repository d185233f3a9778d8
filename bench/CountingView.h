#pragma once
// A view that counts the pictures it is shown, for the player benchmarks: a display handler
// would make the player hand out the pictures at the stream's size.

#include "client/player/view/AVView.h"

class CountingView : public TAVView {
public:
    void DisplayFrame(AVFrame* frame) override {
        ++pictures;
        TAVView::DisplayFrame(frame);
    }
    long pictures = 0;
};
