// Until the overhead map exists there is no map icon to load.
void polytrn_LoadMapIcon() {}
