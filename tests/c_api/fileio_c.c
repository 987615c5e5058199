/* A C host moves a problem and its solution through strings and reads both back. */
#undef NDEBUG
#include <assert.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "tarvo.h"

/* Loads a small LP from a string, sends the problem and then its solution out to text and back,
   and ends with two reads that must fail. Each export asks for a length first, allocates a buffer
   of that size and then writes into it. */
int main(void) {
    TvoEnv env = NULL;
    TvoModel model = NULL;
    long long len = 0;
    char* text = NULL;
    char* again = NULL;
    wchar_t* wide = NULL;
    int m = 0, n = 0;
    const char* lp = "Minimize\n obj: x + y\nSubject To\n c1: x + y >= 2\nEnd\n";

    assert(TvoMakeEnv(&env) == TvoRetOk);
    assert(TvoMakeModel(env, &model) == TvoRetOk);
    assert(TvoSetIntParam(model, TvoPrmIntLogLevel, 0) == TvoRetOk);
    assert(TvoReadStringProblem(model, lp, TvoCompressionTypeNone, TvoEncodingTypeNone, TvoProblemFormatLp) ==
           TvoRetOk);
    /* The LP text has the single row c1 and the two variables x and y. */
    assert(TvoGetCons(model, &m) == TvoRetOk && m == 1);
    assert(TvoGetVars(model, &n) == TvoRetOk && n == 2);

    /* The model as base64-encoded MPS text, read back into the same model. */
    assert(TvoGetWriteStringProblemLength(model, &len, TvoCompressionTypeNone, TvoEncodingTypeBase64,
                                          TvoProblemFormatMps) == TvoRetOk);
    /* The length is the whole buffer size, so nothing is added for the terminator. */
    text = (char*)malloc((size_t)len);
    assert(text != NULL);
    assert(TvoWriteStringProblem(model, text, TvoCompressionTypeNone, TvoEncodingTypeBase64,
                                 TvoProblemFormatMps) == TvoRetOk);
    assert(TvoReadStringProblem(model, text, TvoCompressionTypeNone, TvoEncodingTypeBase64,
                                TvoProblemFormatMps) == TvoRetOk);
    /* Still 2: the read replaced the model, where one that added to it would give 4. */
    assert(TvoGetVars(model, &n) == TvoRetOk && n == 2);
    /* A gzip text cannot pass as a UTF-8 string. */
    assert(TvoWriteStringProblem(model, text, TvoCompressionTypeGzip, TvoEncodingTypeBase64,
                                 TvoProblemFormatMps) == TvoRetUnSupport);
    free(text);

    /* The solution as XML, in both character widths. */
    assert(TvoGetWriteStringSolutionLength(model, &len, TvoCompressionTypeNone, TvoEncodingTypeNone) ==
           TvoRetOk);
    text = (char*)malloc((size_t)len);
    again = (char*)malloc((size_t)len);
    assert(text != NULL && again != NULL);
    assert(TvoWriteStringSolution(model, text, TvoCompressionTypeNone, TvoEncodingTypeNone) == TvoRetOk);
    assert(strncmp(text, "<lpsol>", 7) == 0);
    /* Reading the text back and writing it again must give the same characters, so the round trip
       loses nothing. */
    assert(TvoReadStringSolution(model, text, TvoCompressionTypeNone, TvoEncodingTypeNone) == TvoRetOk);
    assert(TvoWriteStringSolution(model, again, TvoCompressionTypeNone, TvoEncodingTypeNone) == TvoRetOk);
    assert(strcmp(text, again) == 0);
    assert(TvoGetWriteStringSolutionLengthW(model, &len, TvoCompressionTypeNone, TvoEncodingTypeNone) ==
           TvoRetOk);
    /* The length counts characters, not bytes, hence the factor sizeof(wchar_t). */
    wide = (wchar_t*)malloc((size_t)len * sizeof(wchar_t));
    assert(wide != NULL);
    assert(TvoWriteStringSolutionW(model, wide, TvoCompressionTypeNone, TvoEncodingTypeNone) == TvoRetOk);
    /* The reported length includes the terminating null. */
    assert((long long)wcslen(wide) + 1 == len);
    /* An opening tag with nothing after it is a broken solution. */
    assert(TvoReadStringSolution(model, "<lpsol>", TvoCompressionTypeNone, TvoEncodingTypeNone) ==
           TvoRetReadSolFile);
    assert(TvoReadProblem(model, "no such file.lp") == TvoRetNoFile);
    free(wide);
    free(again);
    free(text);

    /* The model goes before the environment it was made in. */
    assert(TvoFreeModel(env, &model) == TvoRetOk && model == NULL);
    assert(TvoFreeEnv(&env) == TvoRetOk);
    return 0;
}
