// Until the transports exist both tables are empty: selecting either fails,
// and every facade answers as it does without a table.
#include "net/net.h"

const TransportTable dplay_Table{};
const TransportTable inet_Table{};
