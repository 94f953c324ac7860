// The field framework's tests again, on the desktop's dialogs: both dialog
// runtimes must answer the framework alike.
#define TYRVANE_FIELD_TESTS_ON_DESKTOP
#include "test_dialog_fields.cpp"
