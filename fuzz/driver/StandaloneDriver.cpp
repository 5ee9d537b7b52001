// Drives a libFuzzer entry point without libFuzzer: replays every file of the seed corpus, then
// a bounded number of deterministic mutations of them. A crash, sanitizer report or hang fails
// the CTest run; QX_FUZZ builds the real fuzzer for longer runs.
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

// Collects seeds from the files and directories named on the command line, passes each one
// unchanged to the target, then passes mutated copies. One generator with a fixed seed picks both
// the seed file and its edits, so the same corpus in the same order gives the same inputs. A
// failing target ends the process, so the closing message appears only after a full run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// A path that does not exist and files that cannot be opened add nothing. Directory files come
// unsorted, and main picks seeds by index, so their order affects the mutations.
std::vector<QByteArray> loadCorpus(const char* path)
{
    std::vector<QByteArray> inputs;
    QFileInfo info(QString::fromLocal8Bit(path));
    if (info.isFile()) {
        QFile f(info.filePath());
        if (f.open(QIODevice::ReadOnly))
            inputs.push_back(f.readAll());
        return inputs;
    }
    QDirIterator it(info.filePath(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            inputs.push_back(f.readAll());
    }
    return inputs;
}

// Takes the input by value, so the seed in the corpus stays intact while 1 to 8 edits build on
// each other.
QByteArray mutate(QByteArray input, std::mt19937& rng)
{
    const int edits = 1 + static_cast<int>(rng() % 8);
    for (int i = 0; i < edits; ++i) {
        // An empty input gets position 0, which avoids a modulo by zero; only the insertion below
        // can then change it.
        const auto pos = input.isEmpty() ? 0 : static_cast<qsizetype>(rng() % input.size());
        switch (rng() % 5) {
        case 0:
            if (!input.isEmpty())
                input[pos] = static_cast<char>(rng());
            break;
        case 1:
            input.insert(pos, static_cast<char>(rng()));
            break;
        case 2:
            if (!input.isEmpty())
                input.remove(pos, 1 + static_cast<qsizetype>(rng() % 4));
            break;
        case 3:
            if (!input.isEmpty())
                input.truncate(pos);
            break;
        default:
            // Flips a single bit: 0x41 with bit 5 becomes 0x61.
            if (!input.isEmpty())
                input[pos] = static_cast<char>(input[pos] ^ (1 << (rng() % 8)));
            break;
        }
    }
    return input;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<QByteArray> corpus;
    for (int i = 1; i < argc; ++i) {
        auto more = loadCorpus(argv[i]);
        corpus.insert(corpus.end(), more.begin(), more.end());
    }
    // One empty seed keeps the modulo by corpus.size() valid and tries the target with size 0.
    if (corpus.empty())
        corpus.push_back(QByteArray());

    // A value that is not a number reads as 0, which leaves only the seeds to run.
    const int rounds = qEnvironmentVariableIsSet("QX_FUZZ_ROUNDS")
                           ? qEnvironmentVariableIntValue("QX_FUZZ_ROUNDS")
                           : 20000;
    std::mt19937 rng(20261214);
    for (const auto& input : corpus)
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.constData()),
                               static_cast<size_t>(input.size()));
    for (int i = 0; i < rounds; ++i) {
        const QByteArray input = mutate(corpus[rng() % corpus.size()], rng);
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.constData()),
                               static_cast<size_t>(input.size()));
    }
    std::printf("%zu seeds, %d mutated inputs: no crash\n", corpus.size(), rounds);
    return 0;
}
