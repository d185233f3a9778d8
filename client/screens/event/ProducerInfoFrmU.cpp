#include "client/screens/event/ProducerInfoFrmU.h"

TProducerInfoFrm* ProducerInfoFrm = nullptr;

TProducerInfoFrm::TProducerInfoFrm() : THubScreen("Producer Info") {}
