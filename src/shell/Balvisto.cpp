#include "u_dmCon.h"
#include "u_fMenuIntrastat.h"
#include "u_frmLogin.h"
#include "app/Application.h"
#include "articles/u_fArticole.h"
#include "declaration/u_fIntrastat.h"
#include "declaration/u_fIntrastatDetalii.h"

// The objects of the program, created in this order; the first form is the main window.
int main(int argc, char** argv)
{
    return runApplication(argc, argv, {
        [] { createForm(fMenuIntrastat); },
        [] { createForm(dmCon); },
        [] { createForm(frmLogin); },
        [] { createForm(fIntrastat); },
        [] { createForm(fIntrastatDetalii); },
        [] { createForm(fArticole); },
    });
}
