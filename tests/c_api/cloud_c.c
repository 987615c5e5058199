/* A C host keeps its cloud settings in the model through the shared library, gets 39 from the
 * functions that are not supported, and cannot make the library send its key in the clear to a
 * host that is not local. */
#undef NDEBUG
#include <assert.h>
#include <stddef.h>
#include <string.h>
#include <wchar.h>

#include "tarvo.h"

int main(void) {
    TvoModel model = NULL;
    char text[32];
    wchar_t wide[32];
    int id = 0;
    int num = 5;

    assert(TvoCloudSetHttp(NULL, "x") == TvoRetNullPtr);
    assert(TvoMakeModel(NULL, &model) == TvoRetOk);
    assert(TvoCloudGetModelId(model, &id) == TvoRetOk && id == -1);
    assert(TvoCloudSetHttpW(model, L"192.0.2.1:8080") == TvoRetOk);
    assert(TvoCloudGetHttp(model, text) == TvoRetOk && strcmp(text, "192.0.2.1:8080") == 0);
    assert(TvoCloudSetApi(model, "secret") == TvoRetOk);
    assert(TvoCloudGetApiW(model, wide) == TvoRetOk && wcscmp(wide, L"secret") == 0);
    assert(TvoCloudAddAgent(model, 3) == TvoRetOk);
    assert(TvoCloudGetAgents(model, &num) == TvoRetOk && num == 0);

    /* Plain HTTP to a host that is not local: refused before any connection. */
    assert(TvoCloudUpload(model) == TvoRetHTTPUnkown);
    assert(TvoCloudGetModelId(model, &id) == TvoRetOk && id == -1);

    assert(TvoCloudStop(model) == TvoRetUnSupport);
    assert(TvoCloudGetModelList(model, &num) == TvoRetUnSupport);
    assert(TvoClear(model) == TvoRetOk);
    assert(TvoCloudGetApi(model, text) == TvoRetOk && text[0] == '\0');
    assert(TvoFreeModel(NULL, &model) == TvoRetOk);
    return 0;
}
