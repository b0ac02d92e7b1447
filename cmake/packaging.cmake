# Install layout packages (CPack) are configured here.
