#include "splash/tlogo.h"

TLogo::TLogo(QWidget *parent)
    : QDialog(parent)
{ }

void TLogo::ShowModal()
{
    // The movie and title come with the splash screen itself; until then it closes at once.
}
