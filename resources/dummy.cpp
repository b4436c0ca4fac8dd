// The library holds only compiled-in resources.
