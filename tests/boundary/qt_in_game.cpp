// Compiled as a game file by the test Boundary.AGameFileThatIncludesQtDoesNotBuild,
// which passes when this fails to build: the game library has no Qt on its
// include path.
#include <QWidget>
