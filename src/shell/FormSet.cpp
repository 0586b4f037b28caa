/*
 * Builds the creation steps as lambdas in start-up order; nothing is created until a caller runs
 * them.
 */
#include "FormSet.h"

#include "common/u_dmCon.h"
#include "u_fMenuIntrastat.h"
#include "u_frmLogin.h"
#include "app/Application.h"
#include "articles/u_fArticole.h"
#include "declaration/u_fIntrastat.h"
#include "declaration/u_fIntrastatDetalii.h"

std::vector<std::function<void()>> formSet()
{
    return {
        [] { createForm(fMenuIntrastat); },
        [] { createForm(dmCon); },
        [] { createForm(frmLogin); },
        [] { createForm(fIntrastat); },
        [] { createForm(fIntrastatDetalii); },
        [] { createForm(fArticole); },
    };
}
