// Time of one check of the password window against a stored hash, beside a
// check at libsodium's "interactive" cost (64 MiB, 2 passes) in the same run.
//
// Run: build/bench/bench_password
#include "password/PasswordCheck.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <sodium.h>
#include <vector>

using namespace velmorath;

namespace {

// Odd, so that the sorted times have one middle value: with 7, index 7 / 2 = 3 has three times on
// either side.
constexpr int Rounds = 7;

// Median seconds of one call.
template <typename Call> double medianSeconds(Call call)
{
    std::vector<double> seconds;
    for (int i = 0; i < Rounds; ++i) {
        QElapsedTimer clock;
        clock.start();
        call();
        seconds.push_back(double(clock.nsecsElapsed()) / 1e9);
    }
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

} // namespace

int main()
{
    // Must come before the direct libsodium calls below; it returns 1 when the library is already
    // initialised, so only a negative result is a failure.
    if (sodium_init() < 0)
        return 1;
    const QString password = QStringLiteral("Segredo");
    const PasswordCheck ours(PasswordCheck::hash(password));
    char baseline[crypto_pwhash_STRBYTES];
    const QByteArray upper = PasswordCheck::asciiUpper(password);
    // The string written here carries its own salt and cost limits, so the verify below repeats
    // this cost without being given it.
    if (crypto_pwhash_str(baseline, upper.constData(), quint64(upper.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return 1;

    // Both timed calls clear this on a mismatch; &= does not short-circuit, so later rounds still
    // do the full check and their times stay comparable.
    bool allMatched = true;
    const double ourSeconds = medianSeconds([&] { allMatched &= ours.matches(password); });
    const double baseSeconds = medianSeconds([&] {
        allMatched &=
            crypto_pwhash_str_verify(baseline, upper.constData(), quint64(upper.size())) == 0;
    });
    std::printf("One password check, median of %d.\n", Rounds);
    std::printf("  cost                         seconds   ratio\n");
    std::printf("  tool's (%4zu KiB, %llu pass)    %8.3f    %4.2f\n",
                PasswordCheck::MemLimitBytes / 1024, PasswordCheck::OpsLimit, ourSeconds,
                ourSeconds / baseSeconds);
    std::printf("  interactive (65536 KiB, 2)   %8.3f    1.00\n", baseSeconds);
    // A failed match makes the exit code 1, even though the table is printed.
    return allMatched ? 0 : 1;
}
