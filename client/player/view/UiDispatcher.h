#pragma once
// The player engine's hand-offs, joins, exception handler and timers over platform/ui.

// Installs it for every player of the process (idempotent).
void UsePlatformUiDispatcher();
