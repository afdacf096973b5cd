// Placeholder entry point; the driver is being written.
int main() { return 0; }
