// The neighbours of the rounds as their tests watch them.
#include "fakes/round_neighbours_fake.h"

#include "combat/round.h"

RoundNeighboursFake round_NeighboursFake;

void round_ResetNeighboursFake() { round_NeighboursFake = RoundNeighboursFake{}; }

void explo_DetonateSatchels(DCB* shooter) {
    ++round_NeighboursFake.satchelCalls;
    round_NeighboursFake.satchelShooter = shooter;
}
