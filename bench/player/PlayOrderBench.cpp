// Shuffle play on a full list (32,767 entries): what one track change costs
// the window's thread, at the start of a round and near its end, where most
// entries have had their turn; the player asks on every track change and,
// for the engine, once more at the tick after it.
#include "PlayOrder.h"
#include "PlaylistModel.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kFull = PlaylistModel::kMaxEntries;

PlaylistModel &fullList()
{
    static PlaylistModel *list = [] {
        auto *model = new PlaylistModel;
        PlaylistModel::Batch batch(*model);
        for (int k = 1; k <= kFull; ++k)
            model->addFile(QStringLiteral("/music/%1.wav").arg(k));
        return model;
    }();
    return *list;
}

// A shuffle round on the full list in which `played` entries had their turn;
// returns the entry playing now.
int playedSoFar(PlayOrder &order, unsigned seed, int played)
{
    order.seed(seed);
    order.setShuffle(true);
    int current = 1;
    order.started(current);
    for (int i = 1; i < played; ++i)
        current = order.next(current, PlayOrder::Move::Skip);
    return current;
}

// range(0): how many entries of the round were played before the timed ones.
void BM_ShuffleTrackChange(benchmark::State &state)
{
    PlayOrder order(fullList());
    int current = playedSoFar(order, 1, int(state.range(0)));
    for (auto _ : state) {
        current = order.next(current, PlayOrder::Move::TrackEnded);
        benchmark::DoNotOptimize(order.following(current));
        if (current == 0) {
            state.SkipWithError("the round ended");
            break;
        }
    }
}
BENCHMARK(BM_ShuffleTrackChange)->Arg(1)->Arg(kFull - 200)->Unit(benchmark::kMicrosecond)->Iterations(100);

void BM_ShufflePrevious(benchmark::State &state)
{
    PlayOrder order(fullList());
    int current = playedSoFar(order, 2, 2000);
    for (auto _ : state)
        current = order.previous(current);
}
BENCHMARK(BM_ShufflePrevious)->Unit(benchmark::kMicrosecond)->Iterations(1000);

} // namespace

BENCHMARK_MAIN();
