// Saving and loading a tag tree the size of a large photo book (about 200,000 tags), compared with the bare parse
// of the same bytes by the XML reader underneath. bench/run_benchmarks.sh prints the load/parse ratio.
#include "TZelSon.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

namespace {

// Fills the root with pages of twelve picture layers each until the running count reaches 200,000.
// The count starts at 2 and grows by 4 per page and 11 per layer, so 136 per page: after 1,470
// pages it is 199,922, still below the limit, so a 1,471st page is added and the count ends at
// 200,058.
void BuildBook(TZelSon& ASon)
{
    TZelSonTag* root = ASon.Root();
    root->SetName(QStringLiteral("TGR32_ZelProjectView"));
    TZelSonTag* pages = root->CreateTag(QStringLiteral("Pages"));
    int64_t count = 2;
    for (int p = 0; count < 200000; ++p) {
        TZelSonTag* page = pages->CreateTag(QStringLiteral("TGR32_CorePage"));
        page->AddString(QStringLiteral("Caption"), QStringLiteral("Страница %1").arg(p + 1));
        page->AddColor(QStringLiteral("FillSolid"), 0xFFFFFFFFu);
        TZelSonTag* layers = page->CreateTag(QStringLiteral("Layers"));
        count += 4;
        for (int l = 0; l < 12; ++l) {
            TZelSonTag* layer = layers->CreateTag(QStringLiteral("TGR32_LayerPicture"));
            layer->AddSingle(QStringLiteral("Left"), 0.1f * float(l));
            layer->AddSingle(QStringLiteral("Top"), 0.05f * float(l));
            layer->AddSingle(QStringLiteral("Right"), 0.3f + 0.01f * float(l));
            layer->AddSingle(QStringLiteral("Bottom"), 0.4f);
            layer->AddSingle(QStringLiteral("Angle"), 12.5f);
            layer->AddInt(QStringLiteral("MasterAlpha"), 255);
            layer->AddBool(QStringLiteral("Visible"), true, TZelBoolForm::Boolean);
            layer->AddString(QStringLiteral("Caption"), QStringLiteral("Фото %1").arg(l));
            TZelSonTag* bitmap = layer->CreateTag(QStringLiteral("Bitmap"));
            bitmap->AddString(QStringLiteral("Name"),
                              QStringLiteral("20261213%1.jpg").arg(p * 100 + l, 9, 10, QLatin1Char('0')));
            bitmap->AddInt(QStringLiteral("Types"), 1);
            count += 11;
        }
    }
}

// The tree is built on the first call and the same one is returned afterwards, so all three
// benchmarks save or parse the same content and the tree is built outside their timed loops.
const TZelSon& Book()
{
    static TZelSon son;
    static bool built = false;
    if (!built) {
        BuildBook(son);
        built = true;
    }
    return son;
}

void BM_SonSave(benchmark::State& AState)
{
    // The folder and the file saved into it are removed when dir goes out of scope at the end of
    // the function.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("book.son"));
    const TZelSon& son = Book();
    qint64 bytes = 0;
    for (auto _ : AState) {
        son.SaveTo(file);
        // Reads the file size after each save; the last value is used for the throughput below.
        bytes = QFileInfo(file).size();
    }
    // Throughput is the number of iterations times the file size.
    AState.SetBytesProcessed(AState.iterations() * bytes);
    AState.counters["tags"] = double(son.Root()->TotalCount());
}

void BM_SonLoad(benchmark::State& AState)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("book.son"));
    // The file is written once, before the timed loop, so the loop times only loading.
    Book().SaveTo(file);
    const qint64 bytes = QFileInfo(file).size();
    for (auto _ : AState) {
        // A fresh tree in each iteration means every load starts empty. Its destruction at the end
        // of the iteration is timed as well.
        TZelSon son;
        if (!son.LoadFrom(file))
            AState.SkipWithError("load failed");
        // Keeps the loaded result in use so the load cannot be optimised away.
        benchmark::DoNotOptimize(son.Root()->FirstTag());
    }
    AState.SetBytesProcessed(AState.iterations() * bytes);
}

// The floor: the XML reader walking the same file without building anything.
void BM_XmlBareParse(benchmark::State& AState)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("book.son"));
    Book().SaveTo(file);
    const qint64 bytes = QFileInfo(file).size();
    for (auto _ : AState) {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        QXmlStreamReader reader(&f);
        int64_t elements = 0;
        // atEnd becomes true at the end of the document or on a parse error, so a broken file also
        // ends the loop.
        while (!reader.atEnd())
            if (reader.readNext() == QXmlStreamReader::StartElement)
                ++elements;
        benchmark::DoNotOptimize(elements);
    }
    AState.SetBytesProcessed(AState.iterations() * bytes);
}

} // namespace

BENCHMARK(BM_SonSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SonLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlBareParse)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Takes the benchmark library's flags out of argc and argv before the benchmarks run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
